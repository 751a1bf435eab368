local n = tonumber(arg[1]) * 20000
local parts = {}
for i = 1, n do parts[#parts + 1] = "entry " .. i .. "," end
local t = table.concat(parts)
local items = {}
for l in t:gmatch("([^,]*),") do items[#items + 1] = l end
local s = 0
for i = 1, n do s = s + #items[i] end
print("index_items: " .. s)
