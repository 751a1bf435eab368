local n = tonumber(arg[1]) * 100000
local parts = {}
for i = 1, n do parts[#parts + 1] = i; parts[#parts + 1] = i + 0.5 end
local t = table.concat(parts)
print("append_numbers: " .. #t .. " " .. t:sub(-12))
