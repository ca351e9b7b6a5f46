local function quicksort(items, low, high)
  local i, j = low, high
  local pivot = items[(low + high) // 2]
  while i <= j do
    while items[i] < pivot do i = i + 1 end
    while items[j] > pivot do j = j - 1 end
    if i <= j then
      items[i], items[j] = items[j], items[i]
      i = i + 1
      j = j - 1
    end
  end
  if low < j then quicksort(items, low, j) end
  if i < high then quicksort(items, i, high) end
end

local words, seed, disorder = {}, 1, 0
for pass = 1, 2 do
  for i = 0, 59999 do
    seed = seed * 48271 % 2147483647
    local v = seed % 308915776
    local word = ""
    for k = 1, 6 do
      word = word .. string.char(97 + v % 26)
      v = v // 26
    end
    words[i] = word
  end
  quicksort(words, 0, 59999)
  for i = 1, 59999 do
    if words[i - 1] > words[i] then disorder = disorder + 1 end
  end
end
print(words[0] .. words[30000] .. words[59999] .. disorder)
