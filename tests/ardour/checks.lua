-- What the check's scripts share: their options, the ok/FAIL/note lines that check-ardour
-- collects, and the steps they take alike (finding the plug-in, reading its controls, automating
-- its footswitch, exporting and comparing exports). Each script loads this file with dofile and ends with
-- checks.finish ().

checks = { failures = 0, options = {} }

-- Arguments come as name=value pairs, in any order.
for _, argument in ipairs (arg or {}) do
	local name, value = string.match (argument, "^([%w_]+)=(.*)$")
	if name then
		checks.options[name] = value
	end
end

function checks.option (name)
	local value = checks.options[name]
	if value == nil or value == "" then
		checks.fail ("the script was not given " .. name .. "=")
		checks.finish ()
	end
	return value
end

-- Each line is written out at once, so that a crash of Ardour loses none of those before it.
local function report (line)
	io.stdout:write (line, "\n")
	io.stdout:flush ()
end

function checks.ok (text) report ("ok: " .. text) end
function checks.note (text) report ("note: " .. text) end
function checks.fail (text)
	report ("FAIL: " .. text)
	checks.failures = checks.failures + 1
end

-- Records one check: ok when the condition holds, FAIL with the reason otherwise.
function checks.expect (condition, text, reason)
	if condition then
		checks.ok (text)
	else
		checks.fail (text .. (reason and (": " .. reason) or ""))
	end
	return condition
end

-- Ends the script, with an error when a check failed, which makes Ardour's interpreter exit with a
-- non-zero status (Ardour 8's Lua has no os.exit).
function checks.finish ()
	if Session then
		close_session ()
	end
	if checks.failures > 0 then
		error (string.format ("%d of the checks failed", checks.failures), 0)
	end
	report ("end: every check passed")
end

-- Stops the script at a step the later ones cannot do without.
function checks.require (condition, text, reason)
	if not checks.expect (condition, text, reason) then
		checks.finish ()
	end
end

function checks.start_engine ()
	checks.require (AudioEngine:set_backend ("None (Dummy)", "", "") ~= nil,
		"Ardour's Dummy audio backend starts")
end

-- The plug-in types by the names check-ardour uses.
checks.plugin_types = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }

function checks.plugin_type ()
	local format = checks.option ("format")
	local plugin_type = checks.plugin_types[format]
	if plugin_type == nil then
		checks.fail ("format=" .. format .. " is neither VST3 nor LV2")
		checks.finish ()
	end
	return format, plugin_type
end

-- Every plug-in of the type Ardour lists under the given name (VST3) or URI (LV2).
function checks.listed_plugins (plugin_type, id)
	local found = {}
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == plugin_type and (info.name == id or info.unique_id == id) then
			found[#found + 1] = info
		end
	end
	return found
end

-- The plug-in's input controls by lower-case name, as Ardour lists them: their number among the
-- controls (what Ardour's Lua helpers take), their port (what the plug-in's own calls take), label
-- and descriptor.
function checks.controls (processor)
	local plugin = processor:to_insert ():plugin (0)
	local controls = {}
	for number = 0, plugin:parameter_count () - 1 do
		local port, found = plugin:nth_parameter (number, false)
		if not found[2] then
			break
		end
		if plugin:parameter_is_input (port) then
			local _, described = plugin:get_parameter_descriptor (port, ARDOUR.ParameterDescriptor ())
			local label = plugin:parameter_label (port)
			controls[string.lower (label)] = { number = number, port = port, label = label, descriptor = described[2] }
		end
	end
	return controls
end

function checks.control_names (controls)
	local names = {}
	for _, control in pairs (controls) do
		names[#names + 1] = control.label
	end
	table.sort (names)
	return table.concat (names, ", ")
end

function checks.value (processor, control)
	return (ARDOUR.LuaAPI.get_processor_param (processor, control.number, true))
end

-- The LV2's input controls as its ports describe them, by id: the knobs' range and default, the
-- lever an enumeration of its modes, the footswitch a toggle (the port Ardour also takes for the
-- plug-in's bypass). Ardour shows a port's range as the plug-in declares it.
checks.lv2_controls = {
	{ id = "field", lower = 0, upper = 1, normal = 0.5 },
	{ id = "arc", lower = 0, upper = 1, normal = 0.5 },
	{ id = "frequency", lower = 0, upper = 1, normal = 0.5 },
	{ id = "resonance", lower = 0, upper = 1, normal = 0.5 },
	{ id = "mix", lower = 0, upper = 1, normal = 0.5 },
	{ id = "mode", lower = 0, upper = 2, normal = 0, integer_step = true, enumeration = true,
		scale_points = { Coil = 0, Tower = 1, Wardenclyffe = 2 } },
	{ id = "active", lower = 0, upper = 1, normal = 1, toggled = true },
}

local function describe_scale_points (points)
	local labels = {}
	for label, value in pairs (points) do
		labels[#labels + 1] = string.format ("%s=%g", label, value)
	end
	table.sort (labels, function (a, b) return a:match ("=(.*)$") + 0 < b:match ("=(.*)$") + 0 end)
	return table.concat (labels, ", ")
end

-- The differences between what Ardour's descriptor says of a control and what is expected of it.
local function descriptor_differences (descriptor, expected)
	local differences = {}
	for _, field in ipairs ({ "lower", "upper", "normal" }) do
		if math.abs (descriptor[field] - expected[field]) > 1e-6 then
			differences[#differences + 1] = string.format ("%s %g, not %g", field, descriptor[field], expected[field])
		end
	end
	for _, field in ipairs ({ "integer_step", "enumeration", "toggled" }) do
		if descriptor[field] ~= (expected[field] == true) then
			differences[#differences + 1] = string.format ("%s %s", field, tostring (descriptor[field]))
		end
	end
	local points = ARDOUR.LuaAPI.desc_scale_points (descriptor)
	local shown = describe_scale_points (points)
	local wanted = describe_scale_points (expected.scale_points or {})
	if shown ~= wanted then
		differences[#differences + 1] = "scale points [" .. shown .. "], not [" .. wanted .. "]"
	end
	return differences
end

-- One check per control of checks.lv2_controls: Ardour lists it with its range, default, and its
-- kind (a plain knob, an integer enumeration with its labels, or a toggle).
function checks.expect_lv2_control_ranges (controls, when)
	for _, expected in ipairs (checks.lv2_controls) do
		local control = controls[expected.id]
		if control == nil then
			checks.fail (when .. ": Ardour lists no control '" .. expected.id .. "' (it lists: " .. checks.control_names (controls) .. ")")
		else
			local kind = expected.toggled and ", a toggle"
				or expected.enumeration and (", an integer enumeration of " .. describe_scale_points (expected.scale_points))
				or ""
			local differences = descriptor_differences (control.descriptor, expected)
			checks.expect (#differences == 0,
				string.format ("%s: %s runs from %g to %g, default %g%s", when, control.label,
					expected.lower, expected.upper, expected.normal, kind),
				"Ardour's descriptor has " .. table.concat (differences, "; "))
		end
	end
end

-- The footswitch's port is designated the plug-in's enabled port: Ardour's own bypass of the
-- plug-in then switches it (the processor runs on, so the switch stays the pedal's click-free one),
-- and the port switched off reads as bypassed in Ardour. Leaves the footswitch on.
function checks.expect_bypass_is_footswitch (processor, control, when)
	local insert = processor:to_insert ()
	insert:enable (false)
	local value = checks.value (processor, control)
	checks.expect (value == 0 and insert:active (),
		string.format ("%s: Ardour's bypass of the plug-in switches %s off and keeps the plug-in running", when, control.label),
		string.format ("%s reads %g, the plug-in %s", control.label, value, insert:active () and "runs" or "was stopped"))
	insert:enable (true)
	value = checks.value (processor, control)
	checks.expect (value == 1, string.format ("%s: Ardour's enabling of the plug-in switches %s on", when, control.label),
		string.format ("%s reads %g", control.label, value))
	ARDOUR.LuaAPI.set_processor_param (processor, control.number, control.descriptor.lower)
	checks.expect (not insert:enabled (), string.format ("%s: with %s off Ardour shows the plug-in bypassed", when, control.label))
	ARDOUR.LuaAPI.set_processor_param (processor, control.number, control.descriptor.upper)
	checks.expect (insert:enabled (), string.format ("%s: with %s on Ardour shows the plug-in enabled", when, control.label))
end

-- A preset's values by parameter id, from the VST3 preset file: the plug-in's state in it is the
-- XML of its parameter tree, which names each parameter with its plain value.
function checks.preset_values (preset_file)
	local file = io.open (preset_file, "rb")
	if not file then
		return nil
	end
	local contents = file:read ("a")
	file:close ()
	local values = {}
	for id, value in string.gmatch (contents, '<PARAM id="([%w_]+)" value="([^"]+)"/>') do
		values[id] = tonumber (value)
	end
	return next (values) and values or nil
end

-- The value Ardour shows for a plain value. A choice may be shown normalised (Ardour shows a
-- VST3's choice from 0 to 1 in as many steps as it has entries): its plain value, the entry's
-- position, is then that step.
function checks.expected_value (control, plain)
	local descriptor = control.descriptor
	local steps = descriptor.rangesteps
	if steps > 1 and descriptor.upper - descriptor.lower ~= steps - 1 then
		return descriptor.lower + plain * (descriptor.upper - descriptor.lower) / (steps - 1)
	end
	return plain
end

-- The ids of a preset's values in order, but for one left out (or nil).
function checks.sorted_ids (values, left_out)
	local ids = {}
	for id in pairs (values) do
		if id ~= left_out then ids[#ids + 1] = id end
	end
	table.sort (ids)
	return ids
end

-- Compares every control the preset names with what Ardour reads back, one check per control,
-- but for one that automation moves (id or nil).
function checks.expect_preset_values (processor, controls, values, when, automated)
	for _, id in ipairs (checks.sorted_ids (values, automated)) do
		local control = controls[id]
		if control == nil then
			checks.fail (when .. ": Ardour lists no control '" .. id .. "' (it lists: " .. checks.control_names (controls) .. ")")
		else
			local expected = checks.expected_value (control, values[id])
			local actual = checks.value (processor, control)
			local shown = expected == values[id] and "" or string.format (" (the preset's %g)", values[id])
			checks.expect (math.abs (actual - expected) < 1e-6,
				string.format ("%s: %s reads %g%s", when, control.label, expected, shown),
				string.format ("Ardour reads %g", actual))
		end
	end
end

-- An LV2 without control ports keeps its values as patch properties, named by the plug-in's URI
-- and the parameter's id. Ardour 8's Lua reads the values Ardour has heard of, Ardour 7's none: what
-- Ardour knows is reported against the preset's values, not checked.
function checks.report_property_values (processor, values, when)
	if ARDOUR.LuaAPI.get_plugin_insert_property == nil then
		checks.note (when .. ": this Ardour's Lua cannot read an LV2's properties")
		return
	end
	local same, other, unknown = {}, {}, {}
	for _, id in ipairs (checks.sorted_ids (values)) do
		local value = ARDOUR.LuaAPI.get_plugin_insert_property (processor:to_insert (), checks.option ("plugin") .. ":" .. id)
		if value == nil then
			unknown[#unknown + 1] = id
		elseif math.abs (value - values[id]) < 1e-6 then
			same[#same + 1] = id
		else
			other[#other + 1] = string.format ("%s %g (the preset's %g)", id, value, values[id])
		end
	end
	local found = {}
	if #same > 0 then found[#found + 1] = "the preset's value of " .. table.concat (same, ", ") end
	if #other > 0 then found[#found + 1] = "other values: " .. table.concat (other, ", ") end
	if #unknown > 0 then found[#found + 1] = "no value of " .. table.concat (unknown, ", ") end
	checks.note (when .. ": of the LV2's properties Ardour reads " .. table.concat (found, "; "))
end

-- The pedal's engine runs on through silence (its rotors turn, its crackle's noise generator
-- steps), and Ardour does not restart a plug-in when an export begins, nor tell it where the export
-- starts: two exports of one session would start from whatever the plug-in last played. So the
-- footswitch is automated to engage at a fixed point of the session, before the phrase, which
-- starts the engine afresh there in every export. The plug-in's own footswitch where Ardour lists
-- one, else the host's bypass port, which the plug-in takes as its footswitch.
checks.footswitch_ids = { "active", "enabled" }
checks.footswitch_seconds = 0.25

function checks.footswitch (controls)
	for _, id in ipairs (checks.footswitch_ids) do
		if controls[id] then
			return id, controls[id]
		end
	end
	return nil
end

-- Automates a control through the given points ({ sample, value } in order) and plays it back.
function checks.automate (processor, control, points)
	local _, list = ARDOUR.LuaAPI.plugin_automation (processor, control.number)
	list:clear_list ()
	for _, point in ipairs (points) do
		list:add (Temporal.timepos_t (point[1]), point[2], false, false)
	end
	local automation = processor:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, control.port), false)
	automation:set_automation_state (ARDOUR.AutoState.Play)
	return automation:automation_state () == ARDOUR.AutoState.Play
end

function checks.automate_footswitch (processor, control, rate)
	local engaged = checks.footswitch_seconds * rate
	local off, on = control.descriptor.lower, control.descriptor.upper
	return checks.automate (processor, control, { { 0, off }, { engaged - 1, off }, { engaged, on } })
end

-- Exports the session range from the master bus into FOLDER/NAME.wav with the export preset
-- check-ardour installs (export_preset=ID: float WAV at the session's rate, no dither, no
-- normalising, so that equal sound gives equal samples); returns the file's path.
function checks.export (folder, name)
	local export = Session:simple_export ()
	local preset = checks.option ("export_preset")
	if not export:set_preset (preset) then
		checks.fail ("Ardour does not find the export preset " .. preset)
		return nil
	end
	export:set_folder (folder)
	export:set_name (name)
	local path = ARDOUR.LuaAPI.build_filename (folder, name .. ".wav")
	os.remove (path)
	local done = export:run_export ()
	local file = io.open (path, "rb")
	if file then file:close () end
	if not (done and file) then
		checks.fail ("the export to " .. path .. " failed")
		return nil
	end
	return path
end

-- The samples of a float WAV file as a string of bytes, with the channel count and rate. The
-- header is left out: libsndfile stamps a float file's peak chunk with the time of writing.
function checks.read_wav (path)
	local file = io.open (path, "rb")
	if not file then return nil, "cannot open " .. path end
	local contents = file:read ("a")
	file:close ()
	if string.sub (contents, 1, 4) ~= "RIFF" or string.sub (contents, 9, 12) ~= "WAVE" then
		return nil, path .. " is no WAV file"
	end
	local position, channels, rate, bits = 13, nil, nil, nil
	while position + 8 <= #contents do
		local id, size = string.unpack ("<c4I4", contents, position)
		local body = position + 8
		if id == "fmt " then
			local _
			_, channels, rate = string.unpack ("<I2I2I4", contents, body)
			bits = string.unpack ("<I2", contents, body + 14)
		elseif id == "data" then
			if bits ~= 32 then return nil, path .. " does not hold 32-bit float samples" end
			return { samples = string.sub (contents, body, body + size - 1), channels = channels, rate = rate }
		end
		position = body + size + (size % 2)
	end
	return nil, path .. " has no data chunk"
end

-- Why two exports differ: where they first do, and the difference's level against the signal's.
local function describe_difference (reference, other)
	if reference.channels ~= other.channels or reference.rate ~= other.rate then
		return string.format ("%d channels at %d Hz against %d at %d Hz",
			other.channels, other.rate, reference.channels, reference.rate)
	end
	local count = math.min (#reference.samples, #other.samples) // 4
	local first, signal, error, largest = nil, 0, 0, 0
	for index = 0, count - 1 do
		local a = string.unpack ("<f", reference.samples, index * 4 + 1)
		local b = string.unpack ("<f", other.samples, index * 4 + 1)
		if a ~= b and not first then first = index end
		signal = signal + a * a
		error = error + (b - a) * (b - a)
		largest = math.max (largest, math.abs (b - a))
	end
	local text = ""
	if #reference.samples ~= #other.samples then
		text = string.format ("%d samples against %d; ", #other.samples // 4 // other.channels,
			#reference.samples // 4 // reference.channels)
	end
	if first then
		text = text .. string.format ("first differs at %.4f s (frame %d), largest difference %.3g, "
			.. "difference RMS %.3g times the signal's", first // reference.channels / reference.rate,
			first // reference.channels, largest, signal > 0 and math.sqrt (error / signal) or 0)
	end
	return text
end

-- Whether the exports at two paths hold the same samples, and if not, how they differ (or why
-- they cannot be compared).
local function compare_exports (reference_path, path)
	local reference, problem = checks.read_wav (reference_path)
	local other, other_problem = checks.read_wav (path)
	if not reference or not other then
		return nil, problem or other_problem
	end
	if reference.samples == other.samples and reference.channels == other.channels then
		return true, string.format ("%d frames, %d channels, same samples", #reference.samples // 4 // reference.channels,
			reference.channels)
	end
	return false, describe_difference (reference, other)
end

-- One check: the export at PATH has the same samples as the one at REFERENCE.
function checks.expect_same_export (reference_path, path, text)
	local same, description = compare_exports (reference_path, path)
	if same then
		checks.ok (text .. " (" .. description .. ")")
	else
		checks.fail (text .. ": " .. description)
	end
end

-- One check: the export at PATH differs from the one at REFERENCE.
function checks.expect_changed_export (reference_path, path, text)
	local same, description = compare_exports (reference_path, path)
	checks.expect (same == false, text .. (same == false and (" (" .. description .. ")") or ""),
		same and "the exports hold the same samples" or description)
end

-- The session's one track and the plug-in on it.
checks.track_name = "Guitar"

function checks.plugin_on_track ()
	local route = Session:route_by_name (checks.track_name)
	if route:isnil () then
		return nil
	end
	local processor = route:nth_plugin (0)
	if processor:isnil () then
		return route, nil
	end
	return route, processor
end
