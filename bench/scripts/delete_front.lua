local n = tonumber(arg[1]) * 20000
local t = string.rep("abcde", n)
local d = 0
while t ~= "" do t = t:sub(2); d = d + 1 end
print("delete_front: " .. d)
