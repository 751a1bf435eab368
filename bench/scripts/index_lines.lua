local n = tonumber(arg[1]) * 20000
local parts = {}
for i = 1, n do parts[#parts + 1] = "entry " .. i .. "\n" end
local t = table.concat(parts)
local lines = {}
for l in t:gmatch("([^\n]*)\n") do lines[#lines + 1] = l end
local s = 0
for i = 1, n do s = s + #lines[i] end
print("index_lines: " .. s)
