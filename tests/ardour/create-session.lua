-- Creates an Ardour session with one stereo track (or a mono one), records the dummy backend's
-- sine input through Tanglewave and saves one snapshot per plug-in setting.
--
-- ardour7-lua create-session.lua <session-dir> <record seconds> [mono] <step>...
-- With "mono" the track has one input (and two outputs, as Ardour makes mono tracks).
-- Steps, in order:
--   FORMAT:ID   insert the plug-in (VST3 or LV2, with Ardour's id for it) in place of the previous
--               one, at its own default setting; the first one is inserted before recording
--   ID=value    set a parameter (PLayers 1 to 12, every other parameter 0 to 1)
--   ?presets    print the label of every preset Ardour lists for the plug-in (TW-PRESET <label>)
--   preset:L    load the plug-in's preset labelled L through the host
--   @name       save the session as snapshot <name> and print the parameters as read back
--               (and the plug-in's audio inputs and outputs: TW-IO <in> <out>)

local common = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

local dir, seconds = arg[1], tonumber (arg[2])
local first = arg[3] == "mono" and 4 or 3
local inputs = first == 4 and 1 or 2
assert (dir and seconds and arg[first], "usage: create-session.lua <dir> <seconds> [mono] <FORMAT:ID> <step>...")

common.start_engine ("Sine Wave")
local s = create_session (dir, "tw", 48000)
assert (s, "cannot create a session in " .. dir)

local tracks = s:new_audio_track (inputs, 2, nil, 1, "Tanglewave", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "cannot add a track with " .. inputs .. " input(s)")
local track = tracks:front ()

local plugin, controls, plugin_format, plugin_id

local function insert_plugin (format, id)
	if plugin then
		assert (track:remove_processor (plugin, nil, true) == 0, "cannot remove the previous plug-in")
	end
	plugin = ARDOUR.LuaAPI.new_plugin (s, id, common.plugin_type (format), "")
	assert (not plugin:isnil (), "Ardour does not know the " .. format .. " plug-in " .. id)
	assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "the track refuses the " .. format .. " plug-in")
	plugin_format, plugin_id = format, id
	controls = common.controls (plugin)
	for _, name in ipairs (common.parameter_ids) do
		assert (controls[name], "the " .. format .. " plug-in shows no control " .. name)
	end
end

local function record ()
	for ch = 0, inputs - 1 do
		assert (track:input ():audio (ch):connect ("system:capture_" .. (ch + 1)) == 0, "cannot connect the track input")
	end
	track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	s:maybe_enable_record (false)
	s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1e6))
	s:request_stop (false, true, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	-- From here on the track plays the take back from disk only.
	track:input ():disconnect_all (nil)
	track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)

	local recorded = s:current_end_sample () - s:current_start_sample ()
	assert (recorded >= seconds * 48000 / 2, "recorded only " .. recorded .. " samples")
	print ("TW-RECORDED " .. recorded)
end

for i = first, #arg do
	local step = arg[i]
	local format, id = step:match ("^(%u[%u%d]*):(.+)$")
	local snapshot = step:match ("^@(.+)$")
	local name, value = step:match ("^([%w_]+)=([%d.]+)$")
	local preset = step:match ("^preset:(.+)$")
	if step == "?presets" then
		local info = ARDOUR.LuaAPI.new_plugin_info (plugin_id, common.plugin_type (plugin_format))
		assert (not info:isnil (), "Ardour has no plug-in info for " .. plugin_id)
		for record in info:get_presets (false):iter () do
			print ("TW-PRESET " .. record.label)
		end
	elseif preset then
		local p = plugin:to_insert ():plugin (0)
		local record = p:preset_by_label (preset)
		assert (record and record.valid, "the plug-in has no preset labelled " .. preset)
		assert (p:load_preset (record), "Ardour cannot load the preset " .. preset)
		print ("TW-LOADED " .. record.uri)
	elseif format then
		insert_plugin (format, id)
		if i == first then
			record ()
		end
	elseif snapshot then
		-- Parameter changes reach an LV2 plug-in through its event port: let a few cycles run.
		ARDOUR.LuaAPI.usleep (300000)
		assert (s:save_state (snapshot, false, false, false, false, false) == 0, "cannot save snapshot " .. snapshot)
		common.print_parameters (snapshot, controls)
		local insert = plugin:to_insert ()
		print (string.format ("TW-IO %d %d", insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))
	elseif name then
		assert (controls[name], "unknown parameter " .. name)
		common.set_parameter (controls[name], name, tonumber (value))
	else
		error ("cannot read step " .. step)
	end
end

close_session ()
print ("TW-DONE")
