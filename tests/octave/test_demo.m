% The demo, quickly, at odd and even sizes: its own direct sums must agree
% with the transforms (the frequency grid centred at floor(n/2)), and it
% writes its picture.
1;
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, '..', '..', 'demo'));
folder = tempname();
for n = [17 24]
  png = fullfile(folder, sprintf('demo%d.png', n));
  evalc('r = gaussgrid_demo(png, n);');
  assert(r.forward_error < 1e-9 && r.adjoint_error < 1e-9, ...
         'n = %d: transform errors %g, %g', n, r.forward_error, r.adjoint_error);
  assert(r.cg_error < r.gridding_error, 'n = %d: CG %g, gridding %g', n, r.cg_error, r.gridding_error);
  assert(exist(png, 'file') == 2, 'n = %d: no picture', n);
end
confirm_recursive_rmdir(false);
rmdir(folder, 's');
