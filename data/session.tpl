Recording session
Date     :
Players  :
Synths   :
MIDI     :            (ports, channels, thru)

Takes
  tk  beats       take  kept  remarks
  --  ----------  ----  ----  -----------------------------------------

To do
-
