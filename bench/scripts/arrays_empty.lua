local n = tonumber(arg[1]) * 62500
local a, full = {}, 0
for r = 1, 3 do
  for i = 1, n do a["k" .. i] = i end
  full = 0
  for _ in pairs(a) do full = full + 1 end
  a = {}
  collectgarbage()
end
local left = 0
for _ in pairs(a) do left = left + 1 end
print("arrays_empty: " .. full .. " " .. left)
