local n = tonumber(arg[1]) * 1000
local order, byid = {}, {}
for i = 1, n do
  local control
  if i % 2 == 0 then control = {type = "button", name = "B" .. i} else control = {type = "graphic", filled = true} end
  local id = 1000 + i
  byid[id] = control
  order[#order + 1] = id
  byid[id].rect = {4 + (i % 10) * 79, 4 + (i // 10) * 29, 79 + (i % 10) * 79, 29 + (i // 10) * 29}
end
print("create_controls: " .. #order)
