local function gcd(a, b)
  while b ~= 0 do
    a, b = b, a % b
  end
  return a
end

local total = 0
for i = 1, 560 do
  for j = 1, 560 do
    total = total + gcd(i * 7, j * 5)
    local a, b, n = i, j, 0
    while not (a == b or n >= 25 and a > 0) do
      if a > b then
        a = a - b
      else
        b = b - a
      end
      n = n + 1
    end
    total = total + a + n
  end
end
print(total)
