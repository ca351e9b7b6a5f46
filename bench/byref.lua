local function tick(low, high)
  low = low + 1
  if low == 1000 then
    low = 0
    high = high + 1
  end
  return low, high
end

local low, high = 0, 0
for i = 1, 3000000 do
  low, high = tick(low, high)
end
print(high * 1000 + low)
