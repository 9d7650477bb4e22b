-- Step 3: the saved session, opened in a process of its own, still has the preset's values and
-- exports the same samples as before it was saved.
--   ardourN-lua reopen-session.lua CHECKS_LUA format=VST3|LV2 plugin=NAME|URI preset=NAME
--       preset_file=VSTPRESET session=FOLDER exports=FOLDER reference=WAV run=N controls=check|report
dofile (arg[1])

local format, plugin_type = checks.plugin_type ()
local run = checks.option ("run")
local when = format .. " reopened, run " .. run

checks.start_engine ()
checks.require (load_session (checks.option ("session"), "check") ~= nil, when .. ": Ardour opens the saved session")

local track, processor = checks.plugin_on_track ()
checks.require (track ~= nil, when .. ": the session has its track " .. checks.track_name)
checks.require (processor ~= nil and processor:to_insert ():type () == plugin_type, when .. ": the plug-in is on the track")

local values = checks.preset_values (checks.option ("preset_file"))
checks.require (values ~= nil, when .. ": the preset file names the preset's values")
local controls = checks.controls (processor)
if checks.option ("controls") == "check" then
	checks.expect_preset_values (processor, controls, values, when .. " with " .. checks.option ("preset"),
		checks.footswitch (controls))
else
	checks.report_property_values (processor, values, when .. " with " .. checks.option ("preset"))
end

local export = checks.export (checks.option ("exports"), "reopened-" .. run)
checks.require (export ~= nil, when .. ": Ardour exports the session")
checks.expect_same_export (checks.option ("reference"), export, when .. ": the export is the one before the save")

checks.finish ()
