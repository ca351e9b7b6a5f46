local readings = {}
for i = 0, 79999 do
  readings[#readings + 1] = i % 1000
end
local total = 0
for i = 1, #readings do total = total + readings[i] end
print(total)
