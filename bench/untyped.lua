local total, x = 0, 0.5
for i = 1, 8000000 do
  total = total + i % 7
  x = x * 0.75 + i / 4
end
print(math.floor(total + math.floor(x / 1000)))
