local n = tonumber(arg[1]) * 20000
local parts = {}
for i = 1, n do parts[#parts + 1] = "key" .. i .. "=value" .. (i % 97) .. "\n" end
local t = table.concat(parts)
local s = 0
for l in t:gmatch("([^\n]*)\n") do
  local name, value = l:match("^([a-z]+)[0-9]+=value([0-9]+)$")
  if name then s = s + tonumber(value) end
end
print("match_text: " .. s)
