local total = 0.0
for i = 1, 400000 do
  local x = i / 1000
  total = total + math.sqrt(x) * math.abs(math.sin(x)) + math.cos(x) * math.atan(x) +
      math.log(x) / math.exp(x / 1000) + math.floor(x) - math.ceil(-x / 3)
end
print(math.floor(total))
