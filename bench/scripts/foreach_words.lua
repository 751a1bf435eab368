local n = tonumber(arg[1]) * 50000
local parts = {}
for i = 1, n do parts[#parts + 1] = "alpha beta,gamma " .. i .. "\n" end
local t = table.concat(parts)
local s = 0
for w in t:gmatch("%S+") do s = s + #w end
print("foreach_words: " .. s)
