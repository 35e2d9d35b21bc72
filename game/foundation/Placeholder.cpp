// The game library gains its subsystems here.
