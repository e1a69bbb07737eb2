import { type RefObject, useLayoutEffect, useRef } from "react";

/**
 * A control to focus once the view is drawn again: for an action that disables or hides the
 * control under the focus, which would otherwise drop the focus to the page. Set `.current`
 * to the control's ref in the action.
 */
export function useFocusAfterDrawing() {
  const pending = useRef<RefObject<HTMLElement | null> | null>(null);
  useLayoutEffect(() => {
    const target = pending.current?.current;
    pending.current = null;
    target?.focus();
  });
  return pending;
}
