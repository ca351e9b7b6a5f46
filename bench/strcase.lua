local names = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}
local days = {}
for i = 0, 999 do days[i] = names[(i * 3 + i // 7) % 7 + 1] end
local weekend, early, other = 0, 0, 0
for pass = 1, 9000 do
  for i = 0, 999 do
    local day = days[i]
    if day == "Saturday" or day == "Sunday" then
      weekend = weekend + 1
    elseif day == "Monday" or day == "Tuesday" then
      early = early + 2
    elseif day == "Friday" then
      early = early + 3
    else
      other = other + 1
    end
  end
end
print(weekend + early + other)
