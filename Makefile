# The two entry points of a fresh machine: `make test` and `make run`.
JOBS ?= $(shell nproc)

.PHONY: deps test run bench clean

deps:
	@bash scripts/install-deps.sh

# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS)

# The engine's main job. Without a project in the program it starts, finds nothing open, sends
# "shutDown" and quits with status 0.
run: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/release -j $(JOBS) --target quorvane
	@build/release/platform/quorvane -ui

bench: deps
	@bash scripts/install-deps.sh bench
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/release -j $(JOBS) --target quorvane_bench
	@build/release/bench/quorvane_bench

clean:
	rm -rf build
