local function addTwo(a, b) return a + b end
-- Lua has no reference parameters: the counter lives in a table the handler changes.
local function bump(box) box.v = box.v + 1 end
local n = tonumber(arg[1]) * 100000
local s = 0
local bumps = { v = 0 }
for i = 1, n do
  s = addTwo(s, i) % 1000003
  bump(bumps)
end
print("calls: " .. s .. " " .. bumps.v)
