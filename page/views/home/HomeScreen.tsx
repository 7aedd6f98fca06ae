/** The home and library screen; its content is built on top of this frame. */
export function HomeScreen() {
  return <div data-testid="home-screen" className="h-full" />;
}
