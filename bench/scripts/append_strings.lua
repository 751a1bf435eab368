local n = tonumber(arg[1]) * 300000
local parts = {}
for i = 1, n do parts[#parts + 1] = "word " end
print("append_strings: " .. #table.concat(parts))
