local p = {}
for i = 0, 999 do p[i] = {x = i + 0.0, v = i % 7 + 0.5, laps = 0} end
for round = 1, 5000 do
  for i = 0, 999 do
    local q = p[i]
    q.x = q.x + q.v
    if q.x >= 1000 then
      q.x = q.x - 1000
      q.laps = q.laps + 1
    end
  end
end
local laps = 0
for i = 0, 999 do laps = laps + p[i].laps end
print(laps)
