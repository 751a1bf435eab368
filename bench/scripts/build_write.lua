local n = tonumber(arg[1]) * 10000
local parts = {}
for i = 1, n do parts[#parts + 1] = "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopq\n" end
local t = table.concat(parts)
local path = os.tmpname()
local f = assert(io.open(path, "wb"))
f:write(t)
f:close()
f = assert(io.open(path, "rb"))
local back = f:read("a")
f:close()
os.remove(path)
print("build_write: " .. #back)
