local n = tonumber(arg[1]) * 20000
local parts = {}
for i = 1, n do parts[#parts + 1] = "item " .. i .. " of the list\n" end
local t = table.concat(parts):gsub("[0-9]+", "#")
local second = t:match("^[^\n]*\n([^\n]*)")
print("replace_text: " .. #t .. " " .. second)
