-- Step 2: a session at 48 kHz whose one track plays a known phrase through the plug-in, with a
-- factory preset loaded: exported twice, saved, and exported again with a control swept.
--   ardourN-lua make-session.lua CHECKS_LUA format=VST3|LV2 plugin=NAME|URI preset=NAME
--       preset_file=VSTPRESET session=FOLDER exports=FOLDER controls=check|report swept=ID
dofile (arg[1])

local format, plugin_type = checks.plugin_type ()
local preset_name = checks.option ("preset")
local exports = checks.option ("exports")
-- "report" where the plug-in form has no control ports yet: what Ardour lists is then told, not checked.
local check_controls = checks.option ("controls") == "check"

-- The phrase of test-phrase.lua ends at 4 s; the rest lets the effect ring out.
local recording_seconds = 5
local rate = 48000

checks.start_engine ()
checks.require (create_session (checks.option ("session"), "check", rate) ~= nil, format .. ": Ardour makes a session at 48 kHz")

local track = Session:new_audio_track (2, 2, nil, 1, checks.track_name, ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, false, false):front ()
checks.require (not track:isnil (), format .. ": Ardour adds a stereo audio track")

-- Ardour's headless interpreter cannot import a file, so the track records the phrase by bouncing
-- a generator on it. With the track switched off the engine does not run the generator, so the
-- bounce hears the phrase from its first sample.
local function record_phrase ()
	track:set_active (false, nil)
	local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Plucked Test Phrase")
	if generator:isnil () or track:add_processor_by_index (generator, 0, nil, true) ~= 0 then
		return nil, "Ardour does not find the generator test-phrase.lua among its scripts"
	end
	local region = track:bounce_range (0, recording_seconds * rate, ARDOUR.InterThreadInfo (), generator, true, "phrase", false)
	track:remove_processor (generator, nil, true)
	track:set_active (true, nil)
	if region:isnil () then
		return nil, "the bounce made no region"
	end
	-- Under this operation's name Ardour sets the session range to the region, as for a region
	-- the user places.
	local playlist = track:playlist ()
	Session:begin_reversible_command ("insert region")
	playlist:to_stateful ():clear_changes ()
	playlist:add_region (region, Temporal.timepos_t (0), 1, false)
	Session:add_stateful_diff_command (playlist:to_statefuldestructible ())
	Session:commit_reversible_command (nil)
	return region
end

local region, problem = record_phrase ()
checks.require (region ~= nil, format .. ": the track holds a region of the test phrase", problem)
local range = Session:locations ():session_range_location ()
checks.require (range ~= nil and range:start ():samples () == 0 and range:_end ():samples () == recording_seconds * rate,
	string.format ("%s: the session range is the region's %g s", format, recording_seconds),
	range and string.format ("it runs from sample %d to %d", range:start ():samples (), range:_end ():samples ()) or "there is none")

local processor = ARDOUR.LuaAPI.new_plugin (Session, checks.option ("plugin"), plugin_type, "")
checks.require (not processor:isnil (), format .. ": Ardour makes an instance of the plug-in")
checks.require (track:add_processor_by_index (processor, 0, nil, true) == 0, format .. ": Ardour inserts it on the track")
local plugin = processor:to_insert ():plugin (0)

local controls = checks.controls (processor)
local values = checks.preset_values (checks.option ("preset_file"))
checks.require (values ~= nil, format .. ": the preset file names the preset's values")
if not check_controls then
	checks.note (format .. ": Ardour lists the plug-in's input controls as: " .. checks.control_names (controls))
end

-- The VST3 shows its choice normalised (see checks.expected_value); the LV2's ports keep each
-- control's own range and kind, which Ardour shows as the plug-in declares them.
if check_controls and format == "LV2" then
	checks.expect_lv2_control_ranges (controls, format)
	if controls.active then
		checks.expect_bypass_is_footswitch (processor, controls.active, format)
	end
end

local preset = plugin:preset_by_label (preset_name)
checks.require (preset ~= nil and preset.valid, format .. ": Ardour finds the factory preset " .. preset_name)
checks.require (plugin:load_preset (preset), format .. ": Ardour loads it")

if check_controls then
	checks.expect_preset_values (processor, controls, values, format .. " with " .. preset_name)
else
	checks.report_property_values (processor, values, format .. " with " .. preset_name)
end

local footswitch_id, footswitch = checks.footswitch (controls)
checks.require (footswitch ~= nil, format .. ": Ardour lists a footswitch control (" .. table.concat (checks.footswitch_ids, " or ") .. ")")
checks.require (checks.automate_footswitch (processor, footswitch, rate),
	string.format ("%s: automation engages %s at %g s", format, footswitch.label, checks.footswitch_seconds))

local export = checks.export (exports, "before-save")
checks.require (export ~= nil, format .. ": Ardour exports the session")
checks.ok (format .. ": exported to " .. export)
-- Two exports in one process come out the same when the plug-in's sound depends on the session alone.
local again = checks.export (exports, "exported-again")
checks.require (again ~= nil, format .. ": Ardour exports the session a second time")
checks.expect_same_export (export, again, format .. ": the second export is the first")

checks.require (Session:save_state ("", false, false, false, false, false) == 0, format .. ": Ardour saves the session")

-- Automation reaches the plug-in: a sweep of one control across the phrase changes the export.
-- The saved session keeps the preset's value.
if check_controls then
	local swept = controls[checks.option ("swept")]
	checks.require (swept ~= nil, format .. ": Ardour lists the control " .. checks.option ("swept"))
	checks.require (checks.automate (processor, swept, { { 0.5 * rate, swept.descriptor.lower }, { 4 * rate, swept.descriptor.upper } }),
		string.format ("%s: automation sweeps %s over the phrase", format, swept.label))
	local automated = checks.export (exports, "swept")
	checks.require (automated ~= nil, format .. ": Ardour exports the session with the sweep")
	checks.expect_changed_export (export, automated, string.format ("%s: the sweep of %s changes the export", format, swept.label))
end

checks.finish ()
