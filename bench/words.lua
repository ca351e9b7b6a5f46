local text = "the quick brown fox jumps over the lazy dog while ten tired turtles trot to town "
local words, letters, ts = 0, 0, 0
for pass = 1, 40000 do
  local start = 1
  while start <= #text do
    local finish = string.find(text, " ", start, true)
    local word = string.sub(text, start, finish - 1)
    words = words + 1
    letters = letters + #word
    if string.sub(word, 1, 1) == "t" then ts = ts + 1 end
    start = finish + 1
  end
end
print(words + letters + ts)
