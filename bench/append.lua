local total = 0
for pass = 1, 40 do
  local readings = {}
  for i = 0, 79999 do
    readings[#readings + 1] = i % 1000
  end
  for i = 1, #readings do total = total + readings[i] end
end
print(total)
