// Stands in for the units of a subsystem that has none yet, so that its library exists.
