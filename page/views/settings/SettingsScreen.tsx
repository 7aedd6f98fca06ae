/** The settings screen; its content is built on top of this frame. */
export function SettingsScreen() {
  return <div data-testid="settings-screen" className="h-full" />;
}
