local n = tonumber(arg[1]) * 62500
local parts = {}
for i = 1, n do parts[#parts + 1] = "n" .. (i * 7919) % 1000003 end
local t = table.concat(parts, "\n")
local lines = {}
for l in (t .. "\n"):gmatch("([^\n]*)\n") do lines[#lines + 1] = l end
table.sort(lines)
print("sort_lines: " .. lines[1] .. " " .. lines[#lines] .. " " .. #lines)
