function accuracy_conventions()
  % What a wrong coordinate convention looks like: a 128 x 128 phantom
  % (three ellipses) sampled on golden-angle radial spokes given in cycles
  % per field of view, transformed with the right positions (xi = k) and
  % with normalised (k/N) or radian (2*pi*k/N) coordinates passed without
  % conversion.  Prints the relative 2-norm errors against the right
  % transform and of the gridding reconstructions against the image; the
  % README's "Conventions of the field" quotes them.
  n = 128;  img = zeros(n);  [x, y] = meshgrid(((0:n-1) - n/2 + 0.5) / (n/2));
  img((x/.69).^2 + (y/.92).^2 <= 1) = 1;  img((x/.6624).^2 + ((y+.0184)/.874).^2 <= 1) = 0.2;
  img(((x-.22)/.11).^2 + (y/.31).^2 <= 1) = 0;
  spokes = round(pi/2*n);  rho = ((0:2*n-1)' - n)/2;  theta = (0:spokes-1)*pi*(sqrt(5)-1)/2;
  k1 = rho*cos(theta);  k2 = rho*sin(theta);
  t = nufft2_forward(k1, k2, img);
  rel = @(a, b) norm(a(:) - b(:)) / norm(b(:));
  tn = nufft2_forward(k1/n, k2/n, img);             % normalised, unconverted
  tr = nufft2_forward(2*pi*k1/n, 2*pi*k2/n, img);   % radians, unconverted
  printf('forward: normalised %.3f  radians %.3f\n', rel(tn, t), rel(tr, t));
  dcf = abs(rho) * 0.5 * (pi/spokes) * ones(1, spokes);  dcf(rho == 0, :) = pi*0.25^2/spokes;
  g = nufft2_adjoint(k1, k2, dcf(:).*t, n, n);
  gn = nufft2_adjoint(k1/n, k2/n, dcf(:).*t, n, n);
  gr = nufft2_adjoint(2*pi*k1/n, 2*pi*k2/n, dcf(:).*t, n, n);
  printf('adjoint: normalised %.3f  radians %.3f\n', rel(gn, g), rel(gr, g));
  printf('gridding vs image: right %.3f normalised %.3f radians %.3f\n', rel(g, img), rel(gn, img), rel(gr, img));
end
