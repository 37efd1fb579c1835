// Placeholder until the toolkit sources land.
