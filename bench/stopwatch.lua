-- lua stopwatch.lua SCRIPT ANSWER
-- Prints the microseconds of the shortest of three runs of the script, read by the clock of this
-- process, so that starting Lua does not count. Each run compiles the script anew, as the engine's
-- stopwatch does.
local script, answer = ...
local printed
print = function(...)
  local parts = table.pack(...)
  for i = 1, parts.n do parts[i] = tostring(parts[i]) end
  printed = table.concat(parts, "\t")
end

local best = math.huge
for _ = 1, 3 do
  collectgarbage()
  local begin = os.clock()
  dofile(script)
  best = math.min(best, os.clock() - begin)
end

if printed ~= answer then
  io.stderr:write(script, " printed '", tostring(printed), "', not '", answer, "'\n")
  os.exit(1)
end
io.write(string.format("%.0f", best * 1e6))
