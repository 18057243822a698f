function [mine, theirs] = run_with_both(run, cases, folder)
% [mine, theirs] = run_with_both(run, cases, folder): run(cases) with the
% transform modules under test, then again with those of folder ahead of
% them on the path.  The transforms are cleared around the switch, so that
% each run calls the modules of its own folder.
  mine = run(cases);
  clear nufft2_adjoint nufft2_forward
  addpath(folder);
  theirs = run(cases);
  rmpath(folder);
  clear nufft2_adjoint nufft2_forward
end
