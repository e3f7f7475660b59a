Arrangement
  section   beats        measures  jokers  what happens
  intro     0000-0000
  verse 1   0000-0000
  chorus    0000-0000
  verse 2   0000-0000
  chorus    0000-0000
  bridge    0000-0000
  outro     0000-0000

Mix
  tk  vol  bal  remarks
