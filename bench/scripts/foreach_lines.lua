local n = tonumber(arg[1]) * 50000
local parts = {}
for i = 1, n do parts[#parts + 1] = "alpha beta,gamma " .. i .. "\n" end
local t = table.concat(parts)
local s = 0
for l in t:gmatch("([^\n]*)\n") do s = s + #l end
print("foreach_lines: " .. s)
