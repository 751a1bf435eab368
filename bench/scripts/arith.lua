local n = tonumber(arg[1]) * 300000
local s = 0
for i = 1, n do s = (s + i * 3) % 1000003 end
print("arith: " .. s)
