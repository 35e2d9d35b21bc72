// Content gains its scenes here.
