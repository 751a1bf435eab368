local n = tonumber(arg[1]) * 20000
local parts = {}
for i = 1, n do parts[#parts + 1] = "entry " .. i .. "\n" end
local t = table.concat(parts)
local s = 0
for i = 1, #t do if t:sub(i, i) == "e" then s = s + 1 end end
print("index_chars: " .. s)
