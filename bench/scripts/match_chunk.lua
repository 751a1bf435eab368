local n = tonumber(arg[1]) * 20000
local parts = {}
for i = 1, n do parts[#parts + 1] = "key" .. i .. "=value\n" end
local t = table.concat(parts)
local s = 0
for l in t:gmatch("([^\n]*)\n") do
  local first, last = l:find("=v[a-z]+")
  if first then s = s + last end
end
print("match_chunk: " .. s)
