local total = 0
for pass = 1, 10 do
  local readings, size, count = {}, 16, 0
  for i = 1, 500000 do
    if count >= size then size = 2 * size end
    count = count + 1
    readings[count] = i % 100
  end
  for i = 1, count do total = total + readings[i] end
end
print(total)
