local n = tonumber(arg[1]) * 50000
local parts = {}
for i = 1, n do parts[#parts + 1] = "row " .. i .. " of the table\n" end
local t = table.concat(parts)
local seven, three = 0, 0
for l in t:gmatch("([^\n]*)\n") do
  if l:find("7", 1, true) then seven = seven + 1 end
  if l:find("^row [0-9]*3 ") then three = three + 1 end
end
print("filter: " .. seven .. " " .. three)
