-- Step 1: Ardour lists the VST3 and the LV2, each once and from the bundle under test, with
-- their factory presets.
--   ardourN-lua list-plugins.lua CHECKS_LUA scratch=FOLDER vst3_bundle=FOLDER vst3_name=NAME vendor=NAME
--       lv2_uri=URI presets=NAME|NAME|...
dofile (arg[1])

local vst3_bundle = checks.option ("vst3_bundle")
local vendor = checks.option ("vendor")
local expected_presets = {}
for name in string.gmatch (checks.option ("presets"), "[^|]+") do
	expected_presets[#expected_presets + 1] = name
end
table.sort (expected_presets)

-- Ardour reads its plug-in lists when its engine starts, here with a session's.
checks.start_engine ()
checks.require (create_session (checks.option ("scratch"), "scan", 48000) ~= nil, "Ardour makes a session to scan in")

-- Every factory preset is listed; what else the host lists (a program the plug-in's own bundle
-- names, presets a user saved) is reported.
local function expect_presets (format, info, user_only)
	local listed = {}
	for preset in info:get_presets (user_only):iter () do
		listed[preset.label] = true
	end
	local missing = {}
	for _, name in ipairs (expected_presets) do
		if not listed[name] then missing[#missing + 1] = name end
		listed[name] = nil
	end
	checks.expect (#missing == 0, string.format ("%s: Ardour lists the %d factory presets", format, #expected_presets),
		"it lacks " .. table.concat (missing, ", "))
	local others = {}
	for name in pairs (listed) do others[#others + 1] = name end
	if #others > 0 then
		table.sort (others)
		checks.note (format .. ": Ardour also lists the presets " .. table.concat (others, ", "))
	end
end

local function expect_one (format, id, found)
	if #found ~= 1 then
		local paths = {}
		for _, info in ipairs (found) do paths[#paths + 1] = info.path end
		checks.fail (string.format ("%s: Ardour lists %s %d times (%s)", format, id, #found, table.concat (paths, ", ")))
		return nil
	end
	local info = found[1]
	checks.expect (info.creator == vendor, format .. ": Ardour lists " .. id .. " by " .. vendor, "by '" .. info.creator .. "'")
	return info
end

-- Ardour finds VST3 modules along fixed folders (~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3);
-- its module path tells the bundle under test from another copy.
local vst3_name = checks.option ("vst3_name")
local vst3 = expect_one ("VST3", vst3_name, checks.listed_plugins (ARDOUR.PluginType.VST3, vst3_name))
if vst3 then
	checks.expect (string.sub (vst3.path, 1, #vst3_bundle + 1) == vst3_bundle .. "/",
		"VST3: Ardour loads it from the bundle under test", "from " .. vst3.path)
	expect_presets ("VST3", vst3, true)
end

local lv2_uri = checks.option ("lv2_uri")
local lv2 = expect_one ("LV2", lv2_uri, checks.listed_plugins (ARDOUR.PluginType.LV2, lv2_uri))
if lv2 then
	expect_presets ("LV2", lv2, false)
end

-- Ardour 8.12's interpreter often aborts on its way out ("exception not rethrown") when it closes
-- a session soon after making it; after a hundred process cycles (two seconds) it ends cleanly.
ARDOUR.LuaAPI.wait_for_process_callback (100, 10000)
checks.finish ()
