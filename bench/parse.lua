local record = ""
for i = 1, 40 do record = record .. (i * 7919) % 100000 .. "," end
local total = 0
for pass = 1, 25000 do
  local start = 1
  while start <= #record do
    local comma = string.find(record, ",", start, true)
    local piece = string.sub(record, start, comma - 1)
    total = total + tonumber(piece) % 1000
    start = comma + 1
  end
end
print(total)
