local function swap(a, b)
  return b, a
end

local function bump(n)
  return n + 1
end

local cards, moves, low, high = {}, 0, 0, 0
for i = 0, 51 do cards[i] = i end
for pass = 1, 50000 do
  for i = 0, 51 do
    local j = (i * 7 + pass) % 52
    cards[i], cards[j] = swap(cards[i], cards[j])
    moves = bump(moves)
  end
  low, high = cards[0], cards[51]
  if low > high then low, high = swap(low, high) end
  low = bump(low)
end
print(moves + low * 1000 + high + cards[17])
