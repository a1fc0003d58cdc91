-- The six peer workloads in Lua 5.4, the same algorithms and bounds as haxe/Workloads.hx:
-- lua5.4 workloads.lua NAME prints the one result line of workload NAME.
local sizes = {
  count = 30000000,
  fib = 32,
  calls = 10000000,
  fields = 10000000,
  array_rounds = 40,
  array_length = 200000,
  string_rounds = 20000,
  string_parts = 100,
}

-- Numbers print as the other runtimes print them: integral values without a fraction.
local function text(x)
  if math.type(x) == "float" and x == math.floor(x) and math.abs(x) < 2^53 then
    return string.format("%.0f", x)
  end
  return tostring(x)
end

local Mixer = {}
Mixer.__index = Mixer
function Mixer.new(mask)
  return setmetatable({ mask = mask }, Mixer)
end
function Mixer:mix(h, i)
  return (h * 31 + i) & self.mask
end

local Point = {}
Point.__index = Point
function Point.new()
  return setmetatable({ x = 0.0, y = 0.0 }, Point)
end

local function fib_of(n)
  if n < 2 then return n end
  return fib_of(n - 1) + fib_of(n - 2)
end

local workloads = {}

-- A counting loop adding its integer counter to a float sum.
function workloads.count()
  local n = sizes.count
  local sum = 0.0
  for i = 0, n - 1 do sum = sum + i end
  return "count " .. text(sum)
end

-- Recursive calls of a function.
function workloads.fib()
  return "fib " .. text(fib_of(sizes.fib))
end

-- Calls of an instance method with two arguments.
function workloads.calls()
  local n = sizes.calls
  local m = Mixer.new(0xFFFF)
  local h = 0
  for i = 0, n - 1 do h = m:mix(h, i) end
  return "calls " .. text(h)
end

-- Reads and writes of two float fields of an instance.
function workloads.fields()
  local n = sizes.fields
  local p = Point.new()
  for _ = 0, n - 1 do
    p.x = p.x + 1
    p.y = p.y + p.x
  end
  return "fields " .. text(p.x) .. " " .. text(p.y)
end

-- Arrays filled by appending, then summed by index.
function workloads.arrays()
  local rounds = sizes.array_rounds
  local length = sizes.array_length
  local sum = 0.0
  for r = 0, rounds - 1 do
    local a = {}
    for i = 0, length - 1 do a[#a + 1] = i + r end
    for i = 1, length do sum = sum + a[i] end
  end
  return "arrays " .. text(sum)
end

-- Strings built by concatenating integers, compared with the previous round's string.
function workloads.strings()
  local rounds = sizes.string_rounds
  local parts = sizes.string_parts
  local previous = ""
  local smaller = 0
  local s = ""
  for r = 0, rounds - 1 do
    s = ""
    for i = 0, parts - 1 do s = s .. ((i + r) % 10) end
    if s < previous then smaller = smaller + 1 end
    previous = s
  end
  return "strings " .. text(smaller) .. " " .. s
end

local name = arg[1]
local run = workloads[name]
if not run then
  io.stderr:write("unknown workload " .. tostring(name) .. "\n")
  os.exit(2)
end
print(run())
