ardour {
	["type"]    = "dsp",
	name        = "Plucked Test Phrase",
	category    = "Utility",
	license     = "MIT",
	author      = "Brackwell Audio",
	description = [[Plays the same short phrase of plucked notes on every output, from the first sample
it is run, whatever the input: a known signal for a track to record by bouncing it, since Ardour's
headless Lua interpreter cannot import an audio file.]]
}

-- Half a second of silence, then four single notes and a chord, each note a few harmonics that
-- decay like a plucked string, peaking near -6 dBFS; silence after the chord ends at 4 s.
local notes = {
	{ start = 0.5, length = 0.5, pitches = { 82.41 } },
	{ start = 1.0, length = 0.5, pitches = { 110.0 } },
	{ start = 1.5, length = 0.5, pitches = { 146.83 } },
	{ start = 2.0, length = 0.5, pitches = { 196.0 } },
	{ start = 2.5, length = 1.5, pitches = { 82.41, 123.47, 164.81 } },
}
local harmonics = 4
local peak = 0.5
local attack_seconds = 0.002
local decay_per_second = 4.0

local rate = 48000
local position = 0 -- samples played since the instance was made

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_init (sample_rate)
	rate = sample_rate
end

local harmonic_sum = 0
for k = 1, harmonics do harmonic_sum = harmonic_sum + 1 / k end

local function sample_at (t)
	local value = 0
	for _, note in ipairs (notes) do
		local age = t - note.start
		if age >= 0 and age < note.length then
			local envelope = math.min (1, age / attack_seconds) * math.exp (-decay_per_second * age)
			local level = peak * envelope / (harmonic_sum * #note.pitches)
			for _, pitch in ipairs (note.pitches) do
				for k = 1, harmonics do
					value = value + level / k * math.sin (2 * math.pi * k * pitch * age)
				end
			end
		end
	end
	return value
end

function dsp_run (ins, outs, n_samples)
	local block = {}
	for s = 1, n_samples do
		block[s] = sample_at ((position + s - 1) / rate)
	end
	position = position + n_samples
	for c = 1, #outs do
		outs[c]:set_table (block, n_samples)
	end
end
