-- Keys as texts, as the other two hold them: a Lua array part would be a different structure.
local n = tonumber(arg[1]) * 62500
local a = {}
for i = 1, n do a[tostring(i)] = i * 2 end
local s = 0
for i = 1, n do s = s + a[tostring(i)] end
print("arrays_fill_fetch: " .. s)
