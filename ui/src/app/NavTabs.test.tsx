// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NavTabs } from "./NavTabs";

function Where() {
  return <output>{useLocation().pathname}</output>;
}

function show(path: string) {
  render(
    <MemoryRouter initialEntries={[path]}>
      <NavTabs />
      <Where />
    </MemoryRouter>,
  );
}

const active = () => screen.getByRole("tab", { selected: true }).textContent;

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("navigation tabs", () => {
  it.each([
    ["/", "Notes"],
    ["/notes", "Notes"],
    ["/sessions", "Study Sessions"],
  ])("at %s show %s as active", (path, tab) => {
    show(path);
    expect(active()).toBe(tab);
  });

  it("log the change and go to the chosen page; the active tab does nothing", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    show("/");
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Notes" }), { button: 0 });
    expect(log).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Study Sessions" }), { button: 0 });
    expect(log.mock.calls).toEqual([["change menu", "/sessions"]]);
    expect(screen.getByRole("status").textContent).toBe("/sessions");
    expect(active()).toBe("Study Sessions");
  });
});
