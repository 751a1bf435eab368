local n = tonumber(arg[1]) * 62500
local a = {}
for i = 1, n do a[tostring(i)] = i end
local s = 0
for k, v in pairs(a) do s = s + a[k] end
for i = 1, n do a[tostring(i)] = nil end
local left = 0
for _ in pairs(a) do left = left + 1 end
print("arrays_iterate_delete: " .. s .. " " .. left)
