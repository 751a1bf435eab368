# The two entry points of a fresh machine: `make test` and `make run`.
JOBS ?= $(shell nproc)

.PHONY: deps test example run bench clean references screenshots

deps:
	@bash scripts/install-deps.sh

# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_LIBRARY_TYPE=SHARED >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS)

# The engine's main job: the example installer (examples/payload_installer) is built from the engine,
# its project stack, start-up script and payload folder, then run: in a window when there is a display
# (its Install button extracts the payload into the folder it shows), else without a user interface,
# extracting into a fresh temporary folder and reporting what it did.
EXAMPLE := examples/payload_installer
example: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/release -j $(JOBS) --target quorvane quorvane-build-installer
	@build/release/installer/quorvane-build-installer --engine build/release/platform/quorvane \
		--project $(EXAMPLE)/project.sov --startup $(EXAMPLE)/startup.txt --payload $(EXAMPLE)/payload \
		--output build/release/payload-installer

run: example
	@if [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then build/release/payload-installer; else build/release/payload-installer -ui; fi

# The example installer's window under each look (docs/images), drawn by the engine's own snapshot under
# the tests' fonts.
screenshots: example
	@FONTCONFIG_FILE=$(CURDIR)/build/release/test-fonts/fonts.conf QV_EXAMPLE_SNAPSHOTS=$(CURDIR)/docs/images \
		build/release/payload-installer -ui

bench: deps
	@bash scripts/install-deps.sh bench
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/release -j $(JOBS) --target quorvane_bench quorvane quorvane-build-installer
	@build/release/bench/quorvane_bench
	@# Whole programs: each workload as the engine's, Tcl's and Lua's script, at 1x, 4x and 16x.
	@python3 bench/scripts/run_workloads.py --engine build/release/platform/quorvane \
		--builder build/release/installer/quorvane-build-installer

# The graphics scenes', the card gallery's, the paint gallery's and the test widgets' reference pictures
# (tests/graphics/references, tests/engine/drawing/gallery/references, tests/engine/media/paint_gallery/
# references, tests/engine/controls/widget_pictures/references), redrawn by this code under the tests' own
# fonts: look at every changed picture before committing it.
references: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_LIBRARY_TYPE=SHARED >/dev/null
	@cmake --build build/test -j $(JOBS) --target graphics_scene_test graphics_drawing_player_test engine_drawing_card_gallery_test engine_media_paint_gallery_test engine_controls_widget_pictures_test
	@FONTCONFIG_FILE=$(CURDIR)/build/test/test-fonts/fonts.conf QV_WRITE_REFERENCES=1 build/test/tests/graphics_scene_test
	@FONTCONFIG_FILE=$(CURDIR)/build/test/test-fonts/fonts.conf QV_WRITE_REFERENCES=1 build/test/tests/graphics_drawing_player_test
	@FONTCONFIG_FILE=$(CURDIR)/build/test/test-fonts/fonts.conf QV_WRITE_REFERENCES=1 build/test/tests/engine_drawing_card_gallery_test
	@FONTCONFIG_FILE=$(CURDIR)/build/test/test-fonts/fonts.conf QV_WRITE_REFERENCES=1 build/test/tests/engine_media_paint_gallery_test
	@FONTCONFIG_FILE=$(CURDIR)/build/test/test-fonts/fonts.conf QV_WRITE_REFERENCES=1 build/test/tests/engine_controls_widget_pictures_test

clean:
	rm -rf build
