import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";

export interface EndSessionDialogProps {
  open: boolean;
  setOpen: (open: boolean) => void;
  onEnd: () => void;
  /** Takes the focus once the dialog has closed (the dialog has no trigger of its own to return to). */
  onClosed: () => void;
}

/** Asks to end the review once the last card is rated; closing it leaves the review as it was. */
export function EndSessionDialog({ open, setOpen, onEnd, onClosed }: EndSessionDialogProps) {
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent
        className="sm:max-w-md"
        onCloseAutoFocus={(event) => {
          event.preventDefault();
          onClosed();
        }}
      >
        <DialogHeader>
          <DialogTitle className="text-4xl">You have done it. Congrats</DialogTitle>
          <DialogDescription>Keep up the hard work.</DialogDescription>
        </DialogHeader>
        <DialogFooter className="sm:justify-start">
          <Button onClick={onEnd}>End study session</Button>
          <DialogClose asChild>
            <Button variant="secondary">Close</Button>
          </DialogClose>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
